#pragma once

// The entry of the stub module compiled into the installed program; it has the shape of a
// downloaded module's entry.
class HotFixStart {
public:
    HotFixStart() = default;
    static void Init();
};
