#pragma once

#include "vistra.h"

#include <memory>

// Owner of one stitching session of the image-processing library, shared by the
// camera that pushes frames into it and the stitching canvas that reads it. The
// last owner to let go deletes the session; its callback context (kept here) is
// released only after that, when no callback can come any more.
class HVistraStitchWrapper
{
public:
    HVistraStitchWrapper(HVistraStitch handle, std::shared_ptr<void> callbackContext);
    ~HVistraStitchWrapper();
    HVistraStitchWrapper(const HVistraStitchWrapper &) = delete;
    HVistraStitchWrapper &operator=(const HVistraStitchWrapper &) = delete;

    HVistraStitch handle() const { return m_handle; }

private:
    HVistraStitch m_handle;
    std::shared_ptr<void> m_context;
};
