# Fails when a Windows program imports a library that is not one of the
# system's known libraries.
#
#   cmake -DOBJDUMP=<target objdump> -DPROGRAM=<program.exe> -P cmake/check_system_imports.cmake
#
# The loader looks for a program's imports in the program's own folder
# first, before any of its code runs; only the known libraries (the
# KnownDLLs of Windows 7 and every later version) always come from the
# system folder. A library of any other name dropped beside a program
# downloaded into a shared folder would run inside it, with an
# administrator's rights when the program asks for them. Such libraries
# are loaded from the system folder at run time instead
# (src/platform/win32/win32_system_library.h). A program that imports
# anything else is removed, so that it cannot be packed or shipped.
#
# The list holds the names that are known libraries on every version from
# Windows 7 on. Names known on some versions only (wininet, urlmon, lpk,
# usp10, combase, shcore, gdiplus) are left out, and names such as bcrypt,
# winhttp, crypt32, version, uxtheme, dwmapi, comctl32 or windowscodecs
# were never known.
cmake_minimum_required(VERSION 3.25)

set(known_libraries
  advapi32 clbcatq comdlg32 difxapi gdi32 imagehlp imm32 kernel32 msctf msvcrt normaliz nsi
  ole32 oleaut32 psapi rpcrt4 sechost setupapi shell32 shlwapi user32 wldap32 ws2_32)

if(NOT OBJDUMP OR NOT PROGRAM)
  message(FATAL_ERROR "usage: cmake -DOBJDUMP=<objdump> -DPROGRAM=<program.exe> -P check_system_imports.cmake")
endif()
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}"
  OUTPUT_VARIABLE headers RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}: ${errors}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" entries "${headers}")
if(NOT entries)
  message(FATAL_ERROR "${PROGRAM}: no imports found in the output of ${OBJDUMP} -p")
endif()
set(outside "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^DLL Name: *" "" library "${entry}")
  string(STRIP "${library}" library)
  string(TOLOWER "${library}" name)
  string(REGEX REPLACE "\\.dll$" "" name "${name}")
  if(NOT name IN_LIST known_libraries)
    list(APPEND outside "${library}")
  endif()
endforeach()
if(outside)
  file(REMOVE "${PROGRAM}")
  list(JOIN outside ", " outside)
  message(FATAL_ERROR
    "${PROGRAM} imports ${outside}, which Windows looks for beside the program first: a library that is "
    "not one of the system's known libraries is loaded from the system folder at run time "
    "(src/platform/win32/win32_system_library.h), never linked. The program was removed.")
endif()
