/*
 * Holds resistors and capacitors between named nodes and solves the node equations for
 * V(out)/V(in), with 1 V driving "in" and "gnd" at 0 V. It also evaluates a rational design's
 * polynomials, so tests can compare the two. transfer first merges the nodes joined by 0-ohm
 * resistors and answers outright when "out" lands on a rail. It then numbers the remaining nodes
 * and stamps every admittance into an augmented complex matrix. Finally it solves that matrix by
 * forward elimination and back substitution. Elements are only appended, so transfer may be called
 * at any s once the network is built.
 */
#include "NodalNetwork.h"

#include <cmath>
#include <map>
#include <stdexcept>

void NodalNetwork::resistor(const std::string& a, const std::string& b, double ohms)
{
    elements.push_back({false, a, b, ohms});
}

void NodalNetwork::capacitor(const std::string& a, const std::string& b, double farads)
{
    elements.push_back({true, a, b, farads});
}

std::complex<double> NodalNetwork::transfer(std::complex<double> s) const
{
    using cld = std::complex<long double>;

    // Join the nodes of every 0-ohm resistor (union by representative name).
    std::map<std::string, std::string> parent;
    // Follows parent links to the root name; a name that was never merged is its own root. The
    // name is taken by value because it is overwritten while walking.
    auto find = [&parent](std::string n) {
        while (parent.count(n) != 0 && parent[n] != n)
            n = parent[n];
        return n;
    };
    for (const Element& e : elements) {
        if (!e.capacitor && e.value == 0.0) {
            std::string ra = find(e.a);
            std::string rb = find(e.b);
            // Keep "in" and "gnd" as representatives.
            if (rb == "in" || rb == "gnd")
                std::swap(ra, rb);
            if (ra != rb)
                parent[rb] = ra;
        }
    }
    const std::string out = find("out");
    // An output shorted to the source or to ground needs no matrix: the result is 1 or 0 at every
    // s.
    if (out == "in")
        return 1.0;
    if (out == "gnd")
        return 0.0;
    if (find("in") == "gnd")
        throw std::runtime_error("source shorted");

    // Only the non-rail roots become unknowns, numbered in order of first appearance. For the
    // stage network, X gets 0 and out gets 1, so n = 2.
    std::map<std::string, size_t> index;
    for (const Element& e : elements) {
        for (const std::string* n : {&e.a, &e.b}) {
            const std::string r = find(*n);
            if (r != "in" && r != "gnd" && index.count(r) == 0) {
                const size_t i = index.size();
                index[r] = i;
            }
        }
    }
    const size_t n = index.size();
    // An n by (n + 1) augmented matrix whose last column is the right-hand side, worked in long
    // double to limit rounding.
    std::vector<std::vector<cld>> Y(n, std::vector<cld>(n + 1, cld(0.0L)));
    const cld sl(s.real(), s.imag());
    for (const Element& e : elements) {
        if (!e.capacitor && e.value == 0.0)
            continue;
        const cld y = e.capacitor ? sl * static_cast<long double>(e.value)
                                  : cld(1.0L / static_cast<long double>(e.value));
        const std::string ra = find(e.a);
        const std::string rb = find(e.b);
        // An element whose two ends were merged carries no current. An example is the 220 pF
        // across a pot leg set to 0 ohm.
        if (ra == rb)
            continue;
        // Each end that is not a rail adds y to its diagonal entry. Since V(in) = 1, a link to
        // "in" adds y to the right-hand side; a link to another node subtracts y off the diagonal,
        // and a link to "gnd" adds nothing more.
        for (int side = 0; side < 2; ++side) {
            const std::string& p = side == 0 ? ra : rb;
            const std::string& q = side == 0 ? rb : ra;
            if (p == "in" || p == "gnd")
                continue;
            const size_t i = index[p];
            Y[i][i] += y;
            if (q == "in")
                Y[i][n] += y; // source of 1 V on the right-hand side
            else if (q != "gnd")
                Y[i][index[q]] -= y;
        }
    }

    // Partial pivoting picks the largest entry left in the column. An all-zero column throws; at s
    // = 0, for example, a node reached only through capacitors has an all-zero row.
    for (size_t col = 0; col < n; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < n; ++r)
            if (std::abs(Y[r][col]) > std::abs(Y[pivot][col]))
                pivot = r;
        if (std::abs(Y[pivot][col]) == 0.0L)
            throw std::runtime_error("singular node equations");
        std::swap(Y[col], Y[pivot]);
        for (size_t r = col + 1; r < n; ++r) {
            const cld f = Y[r][col] / Y[col][col];
            if (f == cld(0.0L))
                continue;
            for (size_t c = col; c <= n; ++c)
                Y[r][c] -= f * Y[col][c];
        }
    }
    std::vector<cld> v(n);
    // Back substitution from the last row up; the k-- > 0 form stops at 0 without wrapping the
    // unsigned counter.
    for (size_t k = n; k-- > 0;) {
        cld sum = Y[k][n];
        for (size_t c = k + 1; c < n; ++c)
            sum -= Y[k][c] * v[c];
        v[k] = sum / Y[k][k];
    }
    // index.at throws std::out_of_range if no element touches "out".
    const cld h = v[index.at(out)];
    return {static_cast<double>(h.real()), static_cast<double>(h.imag())};
}

// Evaluates both polynomials by Horner's rule from the highest power. The top power is 4 only when
// the design is quartic, so b[4] and a[4] are otherwise ignored, and the gain is never applied.
std::complex<double> rationalResponse(const CRationalDesign& d, std::complex<double> s)
{
    const int top = d.quartic ? 4 : 3;
    std::complex<double> num = 0.0;
    std::complex<double> den = 0.0;
    for (int j = top; j >= 0; --j) {
        num = num * s + d.b[j];
        den = den * s + d.a[j];
    }
    return num / den;
}
