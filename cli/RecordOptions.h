#pragma once

#include "capture/SensorWindow.h"

#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace orbicap {

// What orbicap-record was asked to do.
struct RecordOptions {
    std::string Out; // FOLDER/BASE
    std::string Format = "ser";
    int Frames = 1; // 0: until interrupted
    std::optional<int> Seconds;
    int ExposureMs = 100;
    int Gain = 10;
    int Width = 752;
    int Height = 480;
    // --resolution sensor: the camera's whole sensor.
    bool WholeSensor = false;
    // --roi X,Y,W,H: a window at a position on the sensor.
    std::optional<SensorWindow> Roi;
    // --depth: 8, 10 (also --ten-bit) or 16 (the camera's own bits in
    // 16-bit words); TenBit is set exactly when it is 10.
    int Depth = 8;
    bool TenBit = false;
    bool Color = false;
    bool Overlay = false;
    std::string Driver;
    std::string Indi; // HOST[:PORT][/DEVICE]: the INDI driver on that server
    // Megabytes the frame queue may hold before the recording is ended;
    // unset: half of the physical memory.
    std::optional<int> QueueLimitMb;
    // Frames the camera may run ahead of the disk; unset: no bound.
    std::optional<int> FramesAhead;
    // Print the resident memory before and at the peak of the recording.
    bool Stats = false;
    bool NoLog = false;        // no capture log beside the recording
    bool FitsKeywords = false; // observation keywords in FITS headers
    // [HOST[:PORT]/]DEVICE: a filter wheel on an INDI server (or
    // ORBICAP_INDI_WHEEL); without a server, on the camera's.
    std::string Wheel;
    // The filters to record through, one recording each, in this order, by
    // name or slot number; empty: the wheel stays where it is.
    std::vector<std::string> Filters;
    bool QualityFile = false; // frame quality file NAME.csv beside the recording
    int TrackSize = 0;        // record the square around the object; 0: whole frames
};

struct ParseResult {
    std::optional<RecordOptions> Options; // empty: Error says why (or help was asked)
    std::string Error;
    bool HelpRequested = false;
};

// Parses the arguments after the program name.
ParseResult ParseRecordOptions(const QStringList& arguments);

const char* RecordUsage();

// Without --wheel, the wheel of ORBICAP_INDI_WHEEL. An error in words when
// that is not [HOST[:PORT]/]DEVICE, or when filters are asked for and there
// is no wheel; empty otherwise.
std::string TakeWheelFromEnvironment(RecordOptions& options);

} // namespace orbicap
