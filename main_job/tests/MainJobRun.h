// The main job run as a user runs it, with the engine libraries as built: its output and exit status.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

struct Outcome {
    int status = -1;
    std::string output; // stdout and stderr together
};

// `shellPrefix` runs before the program in the same shell, e.g. to set a resource limit.
inline Outcome runMainJob(const std::string& arguments, const std::string& shellPrefix = "") {
    const std::string command =
        shellPrefix + MAIN_JOB_PROGRAM + " --engine-dir " + FIELDCORE_LIBRARY_DIR + " " + arguments + " 2>&1";
    Outcome run;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
            run.output.append(buffer, n);
        }
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}
