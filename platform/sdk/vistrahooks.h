/* Test hooks of the image-processing library, beside the entries the program
 * calls: a stitching session's worker can be held to a number of frames, so
 * that a test decides which pushes it processes and which it skips, and a
 * test can wait until the worker has nothing left to do instead of waiting
 * for a time. Plain C. */
#ifndef OSTREL_VISTRAHOOKS_H
#define OSTREL_VISTRAHOOKS_H

#include "vistra.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VistraWorkerState
{
    long pushes;    /* frames accepted by the session's pushes */
    long dropped;   /* pushed frames replaced in the slot before the worker took them */
    long processed; /* frames processed, their callbacks returned */
    long lastTaken; /* push number (from 1) of the frame the worker took last; 0: none */
    int idle;       /* nothing under way, no event to deliver, no frame the worker may take */
} VistraWorkerState;

/* From now on the worker takes at most `frames` more frames (negative: any
 * number, a session's state from its start); pushes meanwhile replace the one
 * that waits, counted as dropped. */
int vistra_stitch_limittakes(HVistraStitch h, long frames);
int vistra_stitch_workerstate(HVistraStitch h, VistraWorkerState *state);

#ifdef __cplusplus
}
#endif

#endif
