#include "run_ostrum.h"

int main(int argc, char** argv) {
    return ostrum::runOstrum(argc, argv);
}
