// The scales at which one candidate box is searched. The first candidate that
// finds faces with scales still to go narrows the range for the rest of the
// detection to 0.2 around the scale after the one that found them.
#pragma once

#include <functional>

class CScaleSearch {
public:
    // Calls scan(scale) for the candidate's scales in rising order until a
    // scale finds faces; returns the number of faces found.
    int Run(int width, int height, const std::function<int(float)>& scan);
    bool IsNarrowed() const { return m_narrowed; }

private:
    bool m_narrowed = false;
    float m_low = 0;
    float m_high = 0;
};
