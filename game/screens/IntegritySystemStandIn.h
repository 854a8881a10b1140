#pragma once

#include <string>

// The client's identity digest, computed at the end of the client load and
// deleted with the client. The screens replace this file.
class IntegritySystem {
public:
    // Created on first use.
    static IntegritySystem* GetInstance();
    static void DestroyInstance();
    static bool Exists();

    void ComputeDigest() { digest = "computed"; }
    std::string digest;
};
