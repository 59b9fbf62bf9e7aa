#pragma once

#include <QString>

// What the other pages may read of the clock page: the chosen device line and
// the PCLK read-outs of its diagram, as they stand on screen.
class ClockReadout {
public:
    virtual ~ClockReadout() = default;
    virtual bool deviceIsF103() const = 0;
    virtual QString pclk1Text() const = 0;
    virtual QString pclk2Text() const = 0;
};
