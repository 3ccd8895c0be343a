#include "videowriter.h"

#include "reservedfile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

constexpr AVRational millisecond{1, 1000};
constexpr int maxSide = 16384;
// The frames waiting for the encoder may take this much memory (at least two frames).
constexpr size_t queueBudgetBytes = size_t(384) << 20;
constexpr int maxQueued = 16;

// Room the container's index may still need at the end: a fixed part and a few
// dozen bytes a packet (sizes, times, key frames and chunk offsets in MP4; cue
// points in Matroska), plus the I/O buffer not yet written out.
int64_t indexHeadroom(int64_t packets)
{
    return 256 * 1024 + 48 * (packets + 1) + 64 * 1024;
}

int rowBytes(int width)
{
    return ((width * 24 + 31) >> 3) & ~3;
}

// The test hooks' state, shared by every writer of the process.
std::atomic<int> framesInFlight{0};
std::mutex holdMutex;
std::condition_variable holdChanged;
bool encodersHeld = false;

void waitWhileHeld()
{
    std::unique_lock<std::mutex> lock(holdMutex);
    holdChanged.wait(lock, [] { return !encodersHeld; });
}

// One buffer for the three planes of a 4:2:0 picture, laid out as OpenCV writes
// them (Y, then U, then V, each without padding), with the frame pointing into it.
bool attachPlanes(AVFrame *frame, int width, int height)
{
    av_buffer_unref(&frame->buf[0]);
    const size_t luma = size_t(width) * size_t(height);
    frame->buf[0] = av_buffer_alloc(luma * 3 / 2 + AV_INPUT_BUFFER_PADDING_SIZE);
    if (!frame->buf[0])
        return false;
    uint8_t *base = frame->buf[0]->data;
    frame->data[0] = base;
    frame->data[1] = base + luma;
    frame->data[2] = base + luma + luma / 4;
    frame->linesize[0] = width;
    frame->linesize[1] = frame->linesize[2] = width / 2;
    return true;
}

} // namespace

VideoWriter::EncoderChoice VideoWriter::encoderFor(int width, int height, int frameRate, int cores)
{
    // The pixel rate a core has to carry. Measured on a 15-core machine at
    // quality 100 on a noisy microscope picture (all threads, conversion
    // included): superfast about 38 ns a pixel at 5 MP, ultrafast 15 to 18 at
    // 5 and 20 MP. The camera, the window and whatever else runs need their
    // share, so the slower presets are kept for the lower rates: veryfast up to
    // 4.5 MP/s a core (1080p at 30 fps on 15 cores), superfast up to 6,
    // ultrafast beyond (5 MP at 22 fps, 20 MP at 15 fps).
    const double rate = double(width) * double(height) * double(frameRate >= 1 ? frameRate : 25);
    const double perCore = rate / double(std::max(cores, 1));
    EncoderChoice c;
    c.preset = perCore <= 4.5e6 ? "veryfast" : perCore <= 6e6 ? "superfast" : "ultrafast";
    // Frame threads each hold frames of their own; from 8 MP on, the threads
    // share each frame in slices, which keeps the memory of a 20 MP encoder to a
    // few frames.
    const double pixels = double(width) * double(height);
    c.slicedThreads = pixels >= 8e6;
    c.threads = std::clamp(cores, 1, 16);
    return c;
}

int VideoWriter::crfForQuality(int quality)
{
    const int q = std::clamp(quality, 0, 100);
    return 51 - q * 33 / 100; // 100 gives 18, visually lossless
}

int VideoWriter::queueLimit(int width, int height)
{
    const size_t bytes = std::max<size_t>(1, size_t(rowBytes(width)) * size_t(height));
    return int(std::clamp<size_t>(queueBudgetBytes / bytes, 2, maxQueued));
}

int VideoWriter::backlog()
{
    return framesInFlight.load();
}

void VideoWriter::holdEncoders(bool hold)
{
    std::lock_guard<std::mutex> lock(holdMutex);
    encodersHeld = hold;
    holdChanged.notify_all();
}

std::unique_ptr<VideoWriter> VideoWriter::open(const Settings &settings)
{
    if (settings.width < 2 || settings.height < 2 || settings.width > maxSide ||
        settings.height > maxSide || settings.path.empty())
        return nullptr;
    std::unique_ptr<VideoWriter> writer(new VideoWriter);
    if (!writer->start(settings))
        return nullptr;
    return writer;
}

bool VideoWriter::start(const Settings &s)
{
    const AVCodec *codec = avcodec_find_encoder_by_name(s.codec.c_str());
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO)
        return false;
    layout_ = s.layout;
    width_ = s.width;
    height_ = s.height;
    frameRate_ = s.frameRate >= 1 ? s.frameRate : 25;
    queueLimit_ = size_t(queueLimit(width_, height_));
    choice_ = encoderFor(width_, height_, frameRate_, int(std::thread::hardware_concurrency()));

    // The container the name says; MP4 when FFmpeg knows none for it.
    if (avformat_alloc_output_context2(&format_, nullptr, nullptr, s.path.c_str()) < 0 || !format_)
        avformat_alloc_output_context2(&format_, nullptr, "mp4", s.path.c_str());
    if (!format_)
        return false;

    codec_ = avcodec_alloc_context3(codec);
    if (!codec_)
        return false;
    // 4:2:0 needs even sides; an odd last column or row is left out.
    codec_->width = s.width & ~1;
    codec_->height = s.height & ~1;
    codec_->time_base = millisecond;
    codec_->framerate = AVRational{frameRate_, 1};
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    if (codec->pix_fmts) {
        bool has420 = false;
        for (const AVPixelFormat *f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
            has420 = has420 || *f == AV_PIX_FMT_YUV420P;
        if (!has420)
            return false; // the conversion makes 4:2:0 only
    }
    // No B-frames: frames are stored in the order they came, so a file of uneven
    // frame times lasts exactly from its first frame to one interval past its last.
    codec_->max_b_frames = 0;
    codec_->thread_count = choice_.threads;
    codec_->thread_type = choice_.slicedThreads ? FF_THREAD_SLICE : FF_THREAD_FRAME;
    if (format_->oformat->flags & AVFMT_GLOBALHEADER)
        codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary *options = nullptr;
    if (codec->id == AV_CODEC_ID_H264) {
        av_dict_set(&options, "preset", choice_.preset, 0);
        av_dict_set_int(&options, "crf", crfForQuality(s.quality), 0);
    }
    const int opened = avcodec_open2(codec_, codec, &options);
    av_dict_free(&options);
    if (opened < 0)
        return false;

    stream_ = avformat_new_stream(format_, nullptr);
    if (!stream_ || avcodec_parameters_from_context(stream_->codecpar, codec_) < 0)
        return false;
    stream_->time_base = millisecond;
    stream_->avg_frame_rate = codec_->framerate;

    file_ = std::make_unique<ReservedFile>();
    if (!file_->open(s.path))
        return false;
    if (!file_->reserve(indexHeadroom(0)))
        return false;
    format_->pb = file_->io();
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_write_header(format_, nullptr) < 0)
        return false;
    headerWritten_ = true;

    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_)
        return false;
    frame_->format = codec_->pix_fmt;
    frame_->width = codec_->width;
    frame_->height = codec_->height;
    if (!attachPlanes(frame_, codec_->width, codec_->height))
        return false;
    worker_ = std::thread([this] { run(); });
    return true;
}

VideoWriter::~VideoWriter()
{
    close();
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    if (format_) {
        format_->pb = nullptr; // owned by the file
        avformat_free_context(format_);
    }
}

int64_t VideoWriter::frameIntervalMs() const
{
    if (frames_ > 1 && lastPts_ > 0)
        return std::max<int64_t>(1, (lastPts_ + (frames_ - 1) / 2) / (frames_ - 1));
    return std::max(1, 1000 / frameRate_);
}

VideoWriter::Status VideoWriter::write(const uint8_t *pixels, uint32_t timeMs)
{
    if (closed_ || !pixels)
        return Failed;

    std::vector<uint8_t> buffer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (status_ != Written)
            return status_;
        // The encoder is behind: this frame is left out, the caller goes on.
        if (queue_.size() >= queueLimit_)
            return Dropped;
        if (!spare_.empty()) {
            buffer.swap(spare_.back());
            spare_.pop_back();
        }
    }

    int64_t pts = 0;
    if (frames_ > 0) {
        // Milliseconds after the first frame, in the 32-bit clock's own arithmetic;
        // a time before the last one (or a wrap backwards) steps one past it.
        const uint32_t since = timeMs - firstMs_;
        pts = since > 0x7FFFFFFFu ? lastPts_ + 1 : int64_t(since);
        if (pts <= lastPts_)
            pts = lastPts_ + 1;
    }
    // The handover is one copy, outside the lock.
    buffer.resize(size_t(rowBytes(width_)) * size_t(height_));
    std::memcpy(buffer.data(), pixels, buffer.size());
    if (frames_ == 0)
        firstMs_ = timeMs;
    lastPts_ = pts;
    ++frames_;
    const int64_t interval = frameIntervalMs();
    ++framesInFlight;
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(Job{std::move(buffer), pts, interval});
    cv_.notify_all();
    return Written;
}

void VideoWriter::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty())
            return; // closing, and every frame is encoded
        Job job = std::move(queue_.front());
        // The frame leaves the queue once it is encoded: the queue's bound is
        // the memory of frames not yet in the encoder.
        lock.unlock();
        waitWhileHeld();
        // After a failure the frames are only given back.
        lock.lock();
        const bool encodeIt = status_ == Written;
        lock.unlock();
        const Status s = encodeIt ? encode(job) : status_;
        lock.lock();
        if (s != Written)
            status_ = s;
        queue_.pop_front();
        spare_.push_back(std::move(job.pixels));
        --framesInFlight;
        cv_.notify_all();
    }
}

bool VideoWriter::convert(const Job &job)
{
    // The encoder may still hold the picture before; then a new one is made.
    if (!av_buffer_is_writable(frame_->buf[0]) &&
        !attachPlanes(frame_, codec_->width, codec_->height))
        return false;
    const int w = codec_->width, h = codec_->height;
    const int stride = rowBytes(width_);
    cv::Mat source(height_, width_, CV_8UC3, const_cast<uint8_t *>(job.pixels.data()),
                   size_t(stride));
    int code = cv::COLOR_RGB2YUV_I420;
    if (layout_ == Layout::BottomUpBgr) {
        // The top row is the last one in memory: turned upright first.
        flipped_.resize(size_t(stride) * size_t(height_));
        cv::Mat upright(height_, width_, CV_8UC3, flipped_.data(), size_t(stride));
        cv::flip(source, upright, 0);
        source = upright;
        code = cv::COLOR_BGR2YUV_I420;
    }
    // Size-preserving, BT.601 limited range (as FFmpeg's own conversion), on
    // OpenCV's threads; an odd last column or row is left out.
    cv::Mat planes(h * 3 / 2, w, CV_8UC1, frame_->data[0]);
    cv::cvtColor(source(cv::Rect(0, 0, w, h)), planes, code);
    return planes.data == frame_->data[0];
}

VideoWriter::Status VideoWriter::encode(const Job &job)
{
    if (!convert(job))
        return Failed;
    frame_->pts = job.pts;
    if (avcodec_send_frame(codec_, frame_) < 0)
        return Failed;
    return drain(job.intervalMs);
}

VideoWriter::Status VideoWriter::drain(int64_t intervalMs)
{
    for (;;) {
        const int r = avcodec_receive_packet(codec_, packet_);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return Written;
        if (r < 0)
            return Failed;
        // Room for this packet and for the index that will describe it, first.
        if (!file_->reserve(packet_->size + indexHeadroom(packets_ + 1))) {
            av_packet_unref(packet_);
            return DiskFull;
        }
        packet_->stream_index = stream_->index;
        packet_->duration = intervalMs;
        av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        const int w = av_interleaved_write_frame(format_, packet_);
        av_packet_unref(packet_);
        if (w < 0)
            return Failed;
        ++packets_;
    }
}

bool VideoWriter::close()
{
    if (closed_)
        return status_ != Failed;
    closed_ = true;
    if (worker_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            cv_.notify_all();
        }
        worker_.join(); // every frame handed over is encoded (or given back)
    }
    if (!headerWritten_) {
        if (file_)
            file_->finish();
        return false;
    }
    // After a full disk the frames still in the encoder are left out: the room
    // that is left belongs to the index.
    if (status_ == Written && avcodec_send_frame(codec_, nullptr) >= 0)
        status_ = drain(frameIntervalMs());
    const bool trailer = av_write_trailer(format_) >= 0;
    const bool finished = file_->finish();
    if (!trailer || !finished)
        status_ = Failed;
    return status_ != Failed;
}
