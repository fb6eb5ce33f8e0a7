// KeyValues text (a Source game's gameinfo.txt): parsed, every block
// walked, and the lookups the redirect makes.

#include "actions/keyvalues.h"
#include "fuzz_support.h"

namespace {

using namespace brindle;

// Top blocks start at depth 1. Each level must stay within the limit, and every child must name
// this block as its parent.
void walk(const TKeyValuesBlock& block, size_t depth) {
    if (depth > TKeyValues::kMaxDepth) fuzz::fail("blocks nest deeper than the limit");
    for (const TKeyValuesBlock* child : block.Children) {
        if (child->Parent != &block) fuzz::fail("a child block names another parent");
        walk(*child, depth + 1);
    }
}

}  // namespace

// The tree is walked whether or not the parse succeeded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TKeyValues keyValues(std::vector<uint8_t>(data, data + size));
    const Status parsed = keyValues.Parse();
    for (const TKeyValuesBlock* block : keyValues.TopBlocks()) {
        if (block->Parent != nullptr) fuzz::fail("a top-level block has a parent");
        walk(*block, 1);
    }
    // A failed parse must leave both the top blocks and the root pairs empty.
    if (!parsed && (!keyValues.TopBlocks().empty() || !keyValues.RootPairs().empty())) {
        fuzz::fail("a refused text left a half-read tree");
    }
    (void)keyValues.Get(u"GameInfo{FileSystem{SearchPaths{game+mod");
    (void)keyValues.Get(u"GameInfo{game");
    (void)keyValues.Get(u"key");
    (void)keyValues.Get(u"{{{");
    return 0;
}
