#pragma once

namespace doziv {

// Base of the instructions a composition hands its compositor, one per time range; a compositor checks
// the kind it was given.
class CompositionInstruction {
public:
    virtual ~CompositionInstruction() = default;
    virtual double start() const = 0;
    virtual double end() const = 0;
};

}  // namespace doziv
