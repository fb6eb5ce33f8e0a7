/*
 * Resolves manifest paths: the UTF-8 text is widened, an absolute path is returned as it is, and a
 * relative one is joined to the manifest's folder.
 */
#include "brindle-pack/manifest_context.h"

#include "base/path.h"
#include "base/text.h"

namespace brindle::pack {

std::u16string ManifestContext::resolve(std::string_view path) const {
    std::u16string wide = utf8_to_utf16(path);
    if (path_is_absolute(wide)) return wide;
    return path_join(folder, wide);
}

}  // namespace brindle::pack
