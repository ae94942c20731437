#include "app/run_ostrum.h"

int main(int argc, char** argv) {
    return app::runOstrum(argc, argv);
}
