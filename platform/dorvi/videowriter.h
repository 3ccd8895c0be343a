// The video file writer behind _OpenVideo, _WriteVideo and _CloseVideo, and
// behind a network camera's own stream recording: frames of one size, each with
// its time in milliseconds, encoded as they come (libavcodec, colour conversion by
// libswscale) and muxed (libavformat) into the container the file name says, MP4
// when FFmpeg knows no container for it.
//
// Time stamps: the first frame starts the file at 0; later frames keep their
// distance to it, so the file plays at the pace the frames came. A time that does
// not advance moves one millisecond past the one before.
//
// A full disk: the file keeps room for its index allocated ahead (ReservedFile);
// when no more room can be allocated, write() refuses the frame and every later
// one, and close() ends the file with what was written, which plays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;
class ReservedFile;

class VideoWriter
{
public:
    enum class Layout
    {
        TopDownRgb,  // rows top first, bytes R, G, B, rows padded to 4 bytes
        BottomUpBgr, // rows bottom first, bytes B, G, R, rows padded to 4 bytes
    };

    struct Settings
    {
        int width = 0;
        int height = 0;
        // The expected frame rate, a hint for the encoder; below 1 the writer
        // assumes 25. The pace of the file comes from the frame times.
        int frameRate = 25;
        // 0 (smallest file) to 100 (best picture).
        int quality = 100;
        std::string path; // UTF-8
        std::string codec = "libx264";
        Layout layout = Layout::TopDownRgb;
    };

    // Null when the codec is unknown, the size unusable or the file cannot be made.
    static std::unique_ptr<VideoWriter> open(const Settings &settings);
    ~VideoWriter();

    enum Status
    {
        Written = 0,
        DiskFull = -1, // no room left: this and later frames are not written
        Failed = -2,   // the encoder or the file failed: no later frame is written
    };
    Status write(const uint8_t *pixels, uint32_t timeMs);
    // Ends the file; true when it is complete (also after DiskFull).
    bool close();

    int width() const { return width_; }
    int height() const { return height_; }
    // The x264 preset and quality of every H.264 file, also used by the benchmark.
    static const char *h264Preset();
    static int crfForQuality(int quality);

private:
    VideoWriter() = default;
    bool start(const Settings &settings);
    Status drain();
    int64_t frameIntervalMs() const;

    std::unique_ptr<ReservedFile> file_;
    AVFormatContext *format_ = nullptr;
    AVCodecContext *codec_ = nullptr;
    AVStream *stream_ = nullptr;
    AVFrame *frame_ = nullptr;
    AVPacket *packet_ = nullptr;
    SwsContext *scaler_ = nullptr;
    Layout layout_ = Layout::TopDownRgb;
    int width_ = 0; // frames given
    int height_ = 0;
    int frameRate_ = 25;
    uint32_t firstMs_ = 0;
    int64_t lastPts_ = -1;
    int64_t frames_ = 0;
    int64_t packets_ = 0;
    Status status_ = Written;
    bool headerWritten_ = false;
    bool closed_ = false;
};
