/*
 * Defines the shared classifier binding pointer, which starts out null.
 */
#include "base/classifierbinding.h"

ClassifierBinding *classifierBinding = nullptr;
