/*
 * Builds each record reader over the file system and then links them. Most register with the
 * manager, while the author and uploader readers are given the tag reader instead.
 */
#include "common/package_record_set.h"

namespace brindle {

PackageRecordSet::PackageRecordSet(FileSystem& files, TQXActionManager& manager)
    : description_(files),
      screenshots_(files),
      xtags_(files),
      autor_(files),
      uploader_(files),
      models_(files),
      actions_(manager) {
    description_.SetActionManager(&manager);
    screenshots_.SetActionManager(&manager);
    xtags_.SetActionManager(&manager);
    autor_.SetXTAGData(&xtags_);
    uploader_.SetXTAGData(&xtags_);
    models_.SetActionManager(&manager);
}

}  // namespace brindle
