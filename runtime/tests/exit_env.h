// An environment for the runtime tests with the suite's own read and write
// exits; it unlinks its modules and releases the environment (with the
// structures of its free node list) at the end of its scope.
#pragma once

#include "zeled.h"

namespace zeltest_env {

template <zelreadexit Read, zelwriteexit Write>
class ExitEnv {
 public:
    ExitEnv() {
        ZELinitEnvironment(&env);
        ZELsetUsrRead(Read, env);
        ZELsetUsrWrite(Write, env);
    }
    ~ExitEnv() {
        while (env->modules != nullptr) ZELunloadmodule(env->modules, &env->modules);
        ZELfreeEnvironment(env);
    }
    ExitEnv(const ExitEnv&) = delete;
    ExitEnv& operator=(const ExitEnv&) = delete;
    zelenv* operator->() const { return env; }
    operator zelenv*() const { return env; }

    zelenv* env = nullptr;
};

}  // namespace zeltest_env
