// brindle: the installer and uninstaller program. The Windows build is also
// the stub that packages are made from (see brindle.rc).
#include <cstdio>

int main() {
    std::puts("brindle: the installer window is not built yet");
    return 0;
}
