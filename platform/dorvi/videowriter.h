// The video file writer behind _OpenVideo, _WriteVideo and _CloseVideo, and
// behind a network camera's own stream recording: frames of one size, each with
// its time in milliseconds, encoded as they come (libavcodec; the colour
// conversion, which keeps the size, on OpenCV's threads) and muxed (libavformat)
// into the container the file name says, MP4 when FFmpeg knows no container for it.
//
// Time stamps: the first frame starts the file at 0; later frames keep their
// distance to it, so the file plays at the pace the frames came (also across
// frames left out). A time that does not advance moves one millisecond past the
// one before.
//
// The encoder follows the pixel rate (width x height x frame rate): the H.264
// preset is the best one this machine carries at that rate, and its threads are
// bounded so that a 20 MP recording stays within a few hundred megabytes.
//
// A full disk: the file keeps room for its index allocated ahead (ReservedFile);
// when no more room can be allocated, the frames from there on are left out,
// write() says so from then on, and close() ends the file with what was
// written, which plays.
//
// Threads: write() copies the frame into a bounded queue and returns; the
// writer's own thread converts and encodes. The caller (a camera's frame road,
// often the GUI thread) never waits for the encoder: when the queue is full the
// frame is left out and counted (Dropped). One caller at a time calls write()
// and close().
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVBufferRef;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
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
        // The expected frame rate: it chooses the encoder's preset; below 1 the
        // writer assumes 25. The pace of the file comes from the frame times.
        int frameRate = 25;
        // 0 (smallest file) to 100 (best picture).
        int quality = 100;
        std::string path; // UTF-8
        std::string codec = "libx264";
        Layout layout = Layout::TopDownRgb;
    };

    // What the H.264 encoder is given for a size and rate on a machine of that
    // many cores (also used by the benchmark's command-line reference).
    struct EncoderChoice
    {
        const char *preset = "veryfast";
        int threads = 1;
        bool slicedThreads = false; // threads share each frame (large frames: less memory)
    };
    static EncoderChoice encoderFor(int width, int height, int frameRate, int cores);
    static int crfForQuality(int quality);
    // Frames that may wait for the encoder at this size.
    static int queueLimit(int width, int height);

    // Null when the codec is unknown, the size unusable or the file cannot be made.
    static std::unique_ptr<VideoWriter> open(const Settings &settings);
    ~VideoWriter();

    enum Status
    {
        Written = 0,   // taken (it is encoded by the writer's thread)
        Dropped = 1,   // left out: the encoder is behind; later frames may be taken
        DiskFull = -1, // no room left: this and later frames are not written
        Failed = -2,   // the encoder or the file failed: no later frame is written
    };
    Status write(const uint8_t *pixels, uint32_t timeMs);
    // Ends the file after every frame taken is encoded; true when it is complete
    // (also after DiskFull).
    bool close();

    int width() const { return width_; }
    int height() const { return height_; }

    // Test hooks, for every writer of the process: frames taken and not yet
    // encoded; and holding the encoding threads (frames then wait in the queue).
    static int backlog();
    static void holdEncoders(bool hold);

private:
    struct Job
    {
        std::vector<uint8_t> pixels;
        int64_t pts;
        int64_t intervalMs; // the duration a packet of it gets (the mean interval so far)
    };

    VideoWriter() = default;
    bool start(const Settings &settings);
    void run(); // the encoding thread
    Status encode(const Job &job);
    bool convert(const Job &job);
    Status drain(int64_t intervalMs);
    int64_t frameIntervalMs() const;

    std::unique_ptr<ReservedFile> file_;
    AVFormatContext *format_ = nullptr;
    AVCodecContext *codec_ = nullptr;
    AVStream *stream_ = nullptr;
    AVFrame *frame_ = nullptr;
    AVPacket *packet_ = nullptr;
    std::vector<uint8_t> flipped_; // a bottom-up frame turned upright (encoding thread)
    Layout layout_ = Layout::TopDownRgb;
    EncoderChoice choice_;
    int width_ = 0; // frames given
    int height_ = 0;
    int frameRate_ = 25;
    size_t queueLimit_ = 2;
    uint32_t firstMs_ = 0;
    int64_t lastPts_ = -1;
    int64_t frames_ = 0;
    int64_t packets_ = 0;
    bool headerWritten_ = false;
    bool closed_ = false;

    std::thread worker_;
    std::mutex mutex_; // guards queue_, spare_, status_ and stopping_ while the thread runs
    std::condition_variable cv_;
    std::deque<Job> queue_;
    std::vector<std::vector<uint8_t>> spare_; // buffers of encoded frames, for reuse
    Status status_ = Written;
    bool stopping_ = false;
};
