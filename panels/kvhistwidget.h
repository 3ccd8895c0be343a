#pragma once

#include <QWidget>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

// Histogram of the live picture with two draggable display levels (black and white
// point) per channel. Levels are on an 8-bit scale for red, green, blue and gray.
// Channels: 0 red, 1 green, 2 blue, 3 RGB (the three colour pairs kept equal), 4 gray;
// any other channel draws no curve and no level lines.
//
// Threads: everything runs on the GUI thread except postHistData, which the camera
// library's histogram callback calls on its own thread. It copies the bins into a
// mailbox under a mutex and posts one queued pickup; the GUI thread takes the latest
// copy, so painting never sees a half-written set and a fast producer is coalesced.
// Bins posted while the widget is not showing (its panel collapsed or hidden) are
// dropped. The caller stops posting before the widget is destroyed.
class KvHistWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int BinCount = 256;
    static constexpr int ChannelCount = 4; // red, green, blue, gray
    static constexpr int ValueCount = BinCount * ChannelCount;

    explicit KvHistWidget(QWidget *parent = nullptr);

    // GUI thread: 1024 floats (256 per channel, red, green, blue, gray), normalised
    // with one scale for the three colours and one for gray, then a repaint.
    void setHistData(const float *bins);
    // Any thread: the same data handed over to the GUI thread.
    void postHistData(const float *bins);
    // Any thread: whether the widget is showing, so posted bins are used.
    bool acceptsHistData() const { return m_showing.load(); }
    // Any thread: the library's four arrays of 256 counts.
    void postHistData(const uint32_t *red, const uint32_t *green, const uint32_t *blue,
                      const uint32_t *gray);

    // Channel 3 merges the colour levels to their common span and emits levelChanged.
    void setChannel(int channel);
    int channel() const { return m_channel; }
    // Four low and four high levels (red, green, blue, gray); emits nothing.
    void setLevels(const ushort *low, const ushort *high);
    ushort lowLevel(int index) const { return m_levels[index].low; }
    ushort highLevel(int index) const { return m_levels[index].high; }
    // Normalised bin value of a channel (0 red .. 3 gray).
    float binValue(int channelIndex, int bin) const
    {
        return m_bins[channelIndex * BinCount + bin];
    }
    bool isDraggingLow() const { return m_lowDrag; }
    bool isDraggingHigh() const { return m_highDrag; }

signals:
    // Both arrays live only during the emission: connect directly and copy.
    void levelChanged(ushort *low, ushort *high);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct LevelPair
    {
        ushort low = 0;
        ushort high = 255;
    };

    // Index into m_levels for the channel shown, -1 when there is none.
    int levelIndex() const;
    double lineX(ushort level) const;
    void emitLevels();
    void takePosted();

    bool m_lowDrag = false;
    bool m_highDrag = false;
    int m_channel = 0;
    std::array<LevelPair, ChannelCount> m_levels;
    std::array<float, ValueCount> m_bins{};

    // Mailbox between the library thread and the GUI thread (a standard mutex, which
    // thread checkers can follow).
    std::mutex m_postMutex;
    std::array<float, ValueCount> m_posted{};
    bool m_pickupPending = false;
    // Kept by the GUI thread from show and hide events, read by the posting thread.
    std::atomic<bool> m_showing{false};
};
