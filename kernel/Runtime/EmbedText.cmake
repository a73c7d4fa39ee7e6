# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -P EmbedText.cmake
# Writes the file's bytes as a character array, so the kernel carries its string table inside the library.
file(READ ${INPUT} hex HEX)
# Character literals, not integers: bytes of UTF-8 text above 0x7F would narrow into a (signed) char.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\nextern const char ${SYMBOL}[];\nconst char ${SYMBOL}[] = {${bytes}0};\n")
