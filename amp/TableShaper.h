// A memoryless waveshaper: the input is bent through a constant curve that
// samples -1..+1 at equally spaced points, interpolated linearly between
// neighbouring entries and extended linearly beyond both ends along the
// first and last segments. One object per tube or power-amp stage and
// channel; shaping allocates nothing.
#pragma once

#include <cstdint>

class CTableShaper
{
public:
    // The selected curve: its number of entries and a pointer into the
    // constant curve data. The shaper owns this reference, never the values.
    struct CTableRef
    {
        int32_t length;
        const double* values;
    };

    // N = 51 builds a power-amp shaper on the power-amp curve; any other N
    // builds a tube shaper of 101 entries on tube curve 4, so the table size
    // always matches the curve it indexes.
    explicit CTableShaper(int32_t N);

    // Tube shaper: i = 0..3 selects tube curve i + 1, anything else tube
    // curve 1. Power-amp shaper: there is one curve, so i is ignored.
    void selectCurve(int32_t i);

    // Returns the shaped sample and keeps it as the last output.
    double shape(double x);

    double lastOutput() const { return m_lastOutput; }
    int32_t tableSize() const { return m_size; }
    const CTableRef& table() const { return m_table; }

private:
    int32_t m_size;
    CTableRef m_table;
    double m_lastOutput = 0.0;
};
