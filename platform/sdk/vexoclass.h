/* C interface of the classification library VexoClass: a model is loaded once,
 * then regions of live frames are classified, one text per call. Plain C, no Qt. */
#ifndef OSTREL_VEXOCLASS_H
#define OSTREL_VEXOCLASS_H

#include "sdkdefs.h"

/* Pixel types of VexoExcuteCls. */
#define VEXO_PIXEL_RGB8 3   /* 3 bytes a pixel: R, G, B */
#define VEXO_PIXEL_RGBA16 9 /* 8 bytes a pixel: four 16-bit channels R, G, B, (unused) */

/* Size of the result buffer the caller hands to VexoExcuteCls (zeroed, NUL included). */
#define VEXO_RESULT_SIZE 1024

#ifdef __cplusplus
extern "C" {
#endif

/* Loads the model file at modelPath (UTF-8) for regions of about width x height
 * pixels (the training rectangle). 0 or more: the model is ready and replaces
 * any earlier one; negative: no model (the earlier one, if any, is dropped). */
SDK_EXPORT int initNorvSmartPredictTool(int width, int height, const char *modelPath);

/* Names the class of a region: pixels are height rows of width pixels with no gap
 * between rows, of the given pixel type. Writes a NUL-terminated text of at most
 * VEXO_RESULT_SIZE - 1 bytes into result: the class name, or an empty text when
 * no model is loaded or the region cannot be read. Returns 0 when a class was
 * named, negative otherwise. Any thread may call; calls may overlap. */
SDK_EXPORT int VexoExcuteCls(const unsigned char *pixels, int width, int height, int pixelType,
                             char *result);

typedef int (*PFN_initNorvSmartPredictTool)(int width, int height, const char *modelPath);
typedef int (*PFN_VexoExcuteCls)(const unsigned char *pixels, int width, int height,
                                 int pixelType, char *result);

#ifdef __cplusplus
}
#endif

#endif
