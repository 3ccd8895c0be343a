#pragma once

class KvShape;

// The shape factory: a new shape of the class of `type` built with its defaults, or
// null for an id that is unknown or whose class is not built yet.
KvShape *createShape(int type);
