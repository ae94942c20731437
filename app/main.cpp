#include "app/command_line.h"
#include "app/run_ostrum.h"

int main(int argc, char** argv) {
    app::StartOptions options;
    if (const std::optional<int> answered = app::answerCommandLine(argc, argv, &options)) {
        return *answered;
    }
    return app::runOstrum(argc, argv, options, nullptr);
}
