/*
 * Takes over a stitching handle together with its callback context and, on destruction, deletes
 * the handle before releasing its share of the context.
 */
#include "canvas/hvistrastitchwrapper.h"

#include <utility>

HVistraStitchWrapper::HVistraStitchWrapper(HVistraStitch handle,
                                           std::shared_ptr<void> callbackContext)
    : m_handle(handle), m_context(std::move(callbackContext))
{
}

HVistraStitchWrapper::~HVistraStitchWrapper()
{
    vistra_stitch_delete(m_handle);
    m_context.reset();
}
