#pragma once

// Stands beside the event managers without behaviour.
class aaaa {
public:
    aaaa() = default;
    void Dispatch() {}
};
