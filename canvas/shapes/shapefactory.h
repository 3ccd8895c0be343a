#pragma once

class KvShape;

// The shape factory: a new shape of the class of `type` (0 to 26) built with its
// defaults, or null for any other id.
KvShape *createShape(int type);
