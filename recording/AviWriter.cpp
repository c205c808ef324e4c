/*
 * Writes a recording as numbered AVI part files through layer_. OpenAviFile opens part 1, and
 * WriteAviFrame starts the next part once the bytes counted for the current part pass partLimit_.
 * The first failure is latched in failed_ and error_: later writes return it without touching the
 * file until CloseAviFile reports it once and clears it. A frame whose size differs from the
 * part's stream format is copied into a zero-filled buffer of the part's size.
 */
#include "recording/AviWriter.h"

#include "pipeline/PictureRows.h"
#include "recording/FileName.h"

#include <algorithm>
#include <cstring>

namespace orbicap {

AviWriter::AviWriter(std::int64_t partLimitBytes) : partLimit_(partLimitBytes) {}

Status AviWriter::Fail(std::string text) {
    if (!failed_)
        error_ = std::move(text); // keep the first failure, the cause of the rest
    failed_ = true;
    return Status::Failure(error_);
}

std::string AviWriter::PartName(int part) const {
    return AviPartFileName(aviBaseName_, part);
}

Status AviWriter::StartNextPart(int width, int height) {
    const std::string name = PartName(aviPart_);
    // aviPart_ is advanced before the create, so it always holds the next part's number. A failed
    // first part leaves it at 2, which is how the return below recognises the first part.
    ++aviPart_;
    partFormat_ = AviFrameFormat{width, height};
    const Result<int> created = layer_.CreateAvi(name, partFormat_, rate_);
    if (created.Failed()) {
        aviHandle_ = -1;
        const Status failed = Fail(created.Message());
        // The first part's name is the recording's: the caller may take the
        // next number. A later part's taken name ends the recording.
        return created.Outcome().IsNameTaken() && aviPart_ == 2 ? created.Outcome() : failed;
    }
    aviHandle_ = created.Value();
    return Status();
}

Status AviWriter::OpenAviFile(const std::string& fileName, int width, int height,
                              AviRate framesPerSecond) {
    // A part still open is closed first and its outcome dropped, because the failure state is
    // reset just below.
    if (aviHandle_ >= 0)
        static_cast<void>(CloseAviFile());
    failed_ = false;
    error_.clear();
    aviBytes_ = 0;
    aviPart_ = 1;
    rate_ = framesPerSecond;
    // A name shorter than four characters fails before any part is made, and aviBaseName_ keeps
    // the previous name.
    if (fileName.size() < 4)
        return Fail("Cannot create AVI recording \"" + fileName + "\": the name must end in .AVI");
    aviBaseName_ = fileName;
    return StartNextPart(width, height);
}

// Copies the overlap of the frame and the part's size, one picture row at a time, mapping each row
// through BufferRowOfPictureRow with each buffer's own height; uncovered bytes stay zero. For
// example, a 640x480 frame into a 639x479 part copies 1917 bytes from each of 479 rows.
const std::uint8_t* AviWriter::FitToPart(const std::uint8_t* bottomUpBgr, int width, int height) {
    const int partWidth = partFormat_.Width;
    const int partHeight = partFormat_.Height;
    fitted_.assign(3u * static_cast<std::size_t>(partWidth) * partHeight, 0);
    const std::size_t bytes = 3u * static_cast<std::size_t>(std::min(width, partWidth));
    for (int top = 0; top < std::min(height, partHeight); ++top) {
        const std::size_t from =
            static_cast<std::size_t>(BufferRowOfPictureRow(top, height)) * 3u * width;
        const std::size_t to =
            static_cast<std::size_t>(BufferRowOfPictureRow(top, partHeight)) * 3u * partWidth;
        std::memcpy(fitted_.data() + to, bottomUpBgr + from, bytes);
    }
    return fitted_.data();
}

Status AviWriter::WriteAviFrame(const std::uint8_t* bottomUpBgr, int width, int height,
                                std::int64_t byteCount) {
    if (failed_)
        return Status::Failure(error_);
    if (aviHandle_ < 0)
        return Fail("No AVI recording is open");
    // The limit is checked before this frame is counted, so a part can exceed partLimit_ by one
    // frame. The new part takes this frame's size as its format.
    if (aviBytes_ > partLimit_) {
        const Status closed = layer_.CloseAvi(aviHandle_);
        aviHandle_ = -1;
        if (closed.Failed())
            return Fail(closed.Message());
        if (const Status next = StartNextPart(width, height); next.Failed())
            return next;
        aviBytes_ = 0;
    }
    aviBytes_ += byteCount;
    const std::uint8_t* picture = bottomUpBgr;
    if (width != partFormat_.Width || height != partFormat_.Height)
        picture = FitToPart(bottomUpBgr, width, height);
    if (const Status added = layer_.AddAviFrame(aviHandle_, picture); added.Failed())
        return Fail(added.Message());
    return Status();
}

// Resets the part counter and returns any latched failure once, then clears it so the next
// OpenAviFile starts without it.
Status AviWriter::CloseAviFile() {
    if (aviHandle_ >= 0) {
        if (const Status closed = layer_.CloseAvi(aviHandle_); closed.Failed()) {
            // After an earlier failure the close's own failure still matters:
            // it says the file could not be finished after all.
            if (failed_)
                error_ += " " + closed.Message();
            static_cast<void>(Fail(closed.Message()));
        }
    }
    aviHandle_ = -1;
    aviBytes_ = 0;
    aviPart_ = 1;
    const Status outcome = failed_ ? Status::Failure(error_) : Status();
    failed_ = false;
    return outcome;
}

} // namespace orbicap
