# Writes a C++ source holding the bytes of INPUT as EmbeddedFont().
# cmake -DINPUT=font.ttf -DOUTPUT=embedded_font_data.cpp -P embed_font.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
# Sixteen bytes a line keeps the file readable and the compiler quick.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} at build time; do not edit.\n"
"#include \"gui/embedded_font.h\"\n\n"
"namespace brindle::gui {\n\n"
"namespace {\nconst uint8_t kFont[${size}] = {\n${bytes}\n};\n}  // namespace\n\n"
"std::span<const uint8_t> EmbeddedFont() { return {kFont, sizeof kFont}; }\n\n"
"}  // namespace brindle::gui\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
