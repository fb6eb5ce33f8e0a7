/*
 * Opens the game folder's models\gta3.img archive for editing and returns the result of writing
 * the mark into it.
 */
#include "app/archive_mark.h"

#include "actions/img_archive.h"
#include "base/path.h"

namespace brindle {

Expected<bool> write_archive_mark(FileSystem& files, std::u16string_view game_path) {
    BRINDLE_TRY(auto archive, ImgArchive::OpenForEditing(files, path_join(game_path, u"models\\gta3.img")));
    return archive->WriteMetka();
}

}  // namespace brindle
