# Cross build for 64-bit ARM boards (a Raspberry Pi and the like) with
# Debian's cross compilers and the :arm64 libraries installed through
# multiarch beside the native ones (scripts/setup_arm64.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch keeps the arm64 libraries under the host's own root, in
# /usr/lib/aarch64-linux-gnu; the shared headers under /usr/include serve both.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# moc and the other Qt build tools run on the build machine.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# Test executables run under user-mode emulation; the loader and libraries
# come from the multiarch root.
find_program(ORBICAP_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORBICAP_QEMU_AARCH64} -L /)
