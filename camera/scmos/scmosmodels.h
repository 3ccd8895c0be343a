#pragma once

#include "camera/directshow/scmosidtables.h"

#include <memory>

class KVSCMOSXUWIN;

// A new model object of the model class, in its initial state (no nodes found);
// null for ScmosModel::None.
std::unique_ptr<KVSCMOSXUWIN> createScmosModel(ScmosModel model);
// Whether the model's sensor mirrors horizontally itself (option 22).
bool scmosModelMirrors(ScmosModel model);
