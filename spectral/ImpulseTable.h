// An impulse response as a length and a pointer to doubles. A filter's
// designed impulse owns its values; a cabinet slot refers to a constant
// table of the impulse bank and owns nothing.
#pragma once

#include <cstdint>
#include <memory>

class CImpulseTable
{
public:
    // An empty reference; point it at a table with refer().
    CImpulseTable() = default;

    // Owns length doubles, zeroed.
    explicit CImpulseTable(int32_t ownedLength)
        : length(ownedLength > 0 ? ownedLength : 0),
          m_storage(new double[static_cast<size_t>(length)]())
    {
        values = m_storage.get();
    }

    CImpulseTable(const CImpulseTable&) = delete;
    CImpulseTable& operator=(const CImpulseTable&) = delete;

    // Refers to a constant table of tableLength doubles without copying it;
    // any owned storage is released first. Call only at set-up or from the
    // thread that streams, never while another thread reads the table.
    void refer(const double* table, int32_t tableLength)
    {
        m_storage.reset();
        values = table;
        length = table ? tableLength : 0;
    }

    bool ownsValues() const { return m_storage != nullptr; }

    // Writable values of an owning table; null for a reference.
    double* writable() { return m_storage.get(); }

    int32_t length = 0;
    const double* values = nullptr;

private:
    std::unique_ptr<double[]> m_storage;
};
