// tandorel-cli: runs the tool windows' steps and the spreadsheet engine headless.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argv;
    if (argc < 2) {
        std::fprintf(stderr, "usage: tandorel-cli <edt|xr|countsheet|archive|sheet> ...\n");
        return 2;
    }
    return 2;
}
