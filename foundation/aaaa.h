#pragma once

// Stands beside the event managers without behaviour. The name is kept for the game code
// (ARCHITECTURE.md, names kept).
class aaaa {
public:
    aaaa() = default;
    void Dispatch() {}
};
