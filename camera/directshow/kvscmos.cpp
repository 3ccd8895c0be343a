/*
 * Gives the abstract device interface its out-of-line destructor.
 */
#include "camera/directshow/kvscmos.h"

KvSCMOS::~KvSCMOS() = default;
