#pragma once

#include <QImage>

// The simulated video-class camera's picture: a fixed specimen (soft gradient,
// a few discs, a scale of grey patches) with a bar that moves by phase, scaled by
// the light level and tinted by the white-balance gains, flipped and made grey as
// the device is set. Plain values in, a top-down RGB888 image out.
class SimPicture
{
public:
    struct Look
    {
        double level = 1.0; // 1: a well-exposed picture
        double red = 1.0;
        double green = 1.0;
        double blue = 1.0;
        bool mirror = false;
        bool flip = false;
        bool gray = false; // a grey picture (the colour mode set to grey)
        int phase = 0;     // position of the moving bar, 0 .. phases - 1
    };
    static constexpr int phases = 16;

    QImage render(int width, int height, const Look &look);

private:
    QImage m_base; // the specimen at the last size, before level and tint
};
