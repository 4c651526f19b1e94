/*
 * Steps the scale by 0.1 from a start value up to an end value, calling scan at each step. A run
 * stops as soon as the faces found so far are positive and scales remain. The first run that stops
 * this way records a range 0.2 on each side of the current scale, clamped to [0.1, 1], and every
 * later run uses only that range.
 */
#include "modules/detector/scalesearch.h"

#include <algorithm>

int CScaleSearch::Run(int width, int height, const std::function<int(float)>& scan)
{
    float s, end;
    if (m_narrowed) {
        s = m_low;
        end = m_high;
    } else {
        // The start is 19 divided by the shorter side, but at least 0.1: a 100 x 200 picture
        // starts at 0.19, and a 400 x 300 picture starts at 0.1 because 19/300 is below 0.1.
        const int m = height < width ? height : width;
        // An empty picture is never scanned.
        if (m <= 0) return 0;
        s = static_cast<float>(std::max(19.0 / m, 0.1));
        end = 1.0f;
    }
    int found = 0;
    // For example, starting at 0.19, if scan(0.29) returns 2, s becomes 0.39; the next pass sees
    // the found faces and narrows the range to [0.19, 0.59]. If faces are found only at the last
    // scale, the loop ends without narrowing.
    while (s < end) {
        if (found > 0) {
            if (!m_narrowed) {
                m_low = static_cast<float>(std::max(static_cast<double>(s) - 0.2, 0.1));
                m_high = static_cast<float>(std::min(static_cast<double>(s) + 0.2, 1.0));
                m_narrowed = true;
            }
            break;
        }
        found += scan(s);
        // The step is added in double and rounded back to float.
        s = static_cast<float>(static_cast<double>(s) + 0.1);
    }
    return found;
}
