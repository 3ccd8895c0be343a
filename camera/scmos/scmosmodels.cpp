/*
 * Maps a model value to a newly made object of the matching model class, handed out through its
 * base type KVSCMOSXUWIN and owned by the caller, and tells which models mirror.
 */
#include "camera/scmos/scmosmodels.h"

#include "camera/scmos/modelm1a.h"
#include "camera/scmos/modelm1b.h"
#include "camera/scmos/modelm2a.h"
#include "camera/scmos/modelm3a.h"
#include "camera/scmos/modelm3b.h"
#include "camera/scmos/modelm4a.h"
#include "camera/scmos/modelm5a.h"
#include "camera/scmos/modelm6a.h"
#include "camera/scmos/modelm7a.h"

std::unique_ptr<KVSCMOSXUWIN> createScmosModel(ScmosModel model)
{
    switch (model) {
    case ScmosModel::M1A:
        return std::make_unique<ModelM1A>();
    case ScmosModel::M1B:
        return std::make_unique<ModelM1B>();
    case ScmosModel::M2A:
        return std::make_unique<ModelM2A>();
    case ScmosModel::M3A:
        return std::make_unique<ModelM3A>();
    case ScmosModel::M3B:
        return std::make_unique<ModelM3B>();
    case ScmosModel::M4A:
        return std::make_unique<ModelM4A>();
    case ScmosModel::M5A:
        return std::make_unique<ModelM5A>();
    case ScmosModel::M6A:
        return std::make_unique<ModelM6A>();
    case ScmosModel::M7A:
        return std::make_unique<ModelM7A>();
    case ScmosModel::None:
        break;
    }
    // None ends up here, as would a value outside the enumeration, so callers must be ready for
    // null.
    return nullptr;
}

bool scmosModelMirrors(ScmosModel model)
{
    // Written as exclusions: a model added to the enumeration counts as mirroring until it is
    // excluded here.
    return model != ScmosModel::None && model != ScmosModel::M4A;
}
