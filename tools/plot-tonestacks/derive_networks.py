#!/usr/bin/env python3
"""Derives the transfer-function coefficients of the tone-stack networks that
are known only as element lists, and prints them as C++ expressions.

    python3 tools/plot-tonestacks/derive_networks.py [--check]

Each network is a list of resistors and capacitors between named nodes; node
"in" is driven by an ideal voltage source, "gnd" is ground and "out" is
unloaded. The node equations are solved symbolically (Cramer's rule on the
admittance matrix), numerator and denominator are multiplied by the product
of all resistances, which turns both into polynomials in s whose coefficients
are sums of positive products of element values (no cancellation, and a
potentiometer leg of 0 ohm is a plain zero). The printed expressions are the
bodies used in spectral/ToneStackDesigns.cpp, where resistances are given in
megohms and capacitances in microfarads (so R*C is in seconds and every
coefficient stays close to unity). The output is pasted verbatim into the
network functions there; re-run and diff after changing a network.

--check also derives network A from its element list and compares it with
the closed form used in the code, and checks the gain-network formulas.
"""
import sys

import sympy as sp

s = sp.Symbol("s")


def transfer(elements):
    """elements: (kind, node1, node2, value) with kind 'R' or 'C'.
    Returns (numerator, denominator) as lists of coefficients of s^0..s^n,
    both multiplied by the product of all resistances."""
    nodes = []
    for _, n1, n2, _ in elements:
        for n in (n1, n2):
            if n not in ("in", "gnd") and n not in nodes:
                nodes.append(n)
    index = {n: i for i, n in enumerate(nodes)}
    size = len(nodes)
    Y = sp.zeros(size, size)
    rhs = sp.zeros(size, 1)
    conductances = []  # (symbol g, resistance)
    for kind, n1, n2, value in elements:
        if kind == "R":
            y = sp.Symbol(f"g{len(conductances)}")
            conductances.append((y, value))
        else:
            y = s * value
        for a, b in ((n1, n2), (n2, n1)):
            if a in index:
                Y[index[a], index[a]] += y
                if b in index:
                    Y[index[a], index[b]] -= y
                elif b == "in":
                    rhs[index[a]] += y  # source voltage 1
    den = sp.expand(Y.det(method="berkowitz"))
    Yout = Y.copy()
    Yout[:, index["out"]] = rhs
    num = sp.expand(Yout.det(method="berkowitz"))

    gs = [g for g, _ in conductances]

    def times_resistances(expr):
        # Every determinant term is multilinear in the conductances (matrix-
        # tree theorem); multiplying by the product of all resistances turns
        # a term with conductances S into the product of resistances not in S.
        poly = sp.Poly(expr, *gs)
        total = 0
        for exps, coeff in poly.terms():
            assert max(exps) <= 1
            factor = sp.Mul(*[r for (g, r), e in zip(conductances, exps) if e == 0])
            total += coeff * factor
        return sp.expand(total)

    num = sp.Poly(times_resistances(num), s)
    den = sp.Poly(times_resistances(den), s)
    ncoef = [num.coeff_monomial(s**j) for j in range(den.degree() + 1)]
    dcoef = [den.coeff_monomial(s**j) for j in range(den.degree() + 1)]
    return ncoef, dcoef


# Element values as they are named in the C++ code.
Rin, Rt1, Rt2, R4, Rl, Rm = sp.symbols("Rin Rt1 Rt2 R4 Rl Rm")
C1, C2, C3 = sp.symbols("C1 C2 C3")

# Network B: 38 k source, treble pot legs Rt1 = (1-t)R1 (T-out), Rt2 = t R1
# (out-U), bass pot as variable resistor Rl = l R2 (U-V), mid pot as variable
# resistor Rm = m R3 (V-gnd).
NETWORK_B = [
    ("R", "in", "ip", Rin),
    ("C", "ip", "T", C1),
    ("R", "T", "out", Rt1),
    ("R", "out", "U", Rt2),
    ("R", "ip", "S", R4),
    ("C", "S", "U", C2),
    ("C", "S", "V", C3),
    ("R", "U", "V", Rl),
    ("R", "V", "gnd", Rm),
]

# Network J: bass pot legs Rb1 = (1-l) 1M (P-Q), Rb2 = l 1M (Q-R); treble pot
# legs Rt1 = (1-t) 1M (T-out), Rt2 = t 1M (out-U); isolation Rh = h 1M.
Rsrc, Rb1, Rb2, Rg, Rh = sp.symbols("Rsrc Rb1 Rb2 Rg Rh")
Cp, Cq, Ct, Cu = sp.symbols("Cp Cq Ct Cu")
NETWORK_J = [
    ("R", "in", "P", Rsrc),
    ("R", "P", "Q", Rb1),
    ("R", "Q", "R", Rb2),
    ("C", "P", "Q", Cp),
    ("C", "Q", "R", Cq),
    ("R", "R", "gnd", Rg),
    ("C", "in", "T", Ct),
    ("R", "T", "out", Rt1),
    ("R", "out", "U", Rt2),
    ("C", "U", "gnd", Cu),
    ("R", "Q", "out", Rh),
]

# Network K: as J's bass side; treble pot legs Rt1 = (1-t) 1M (in-V),
# Rt2 = t 1M (V-gnd); Cv V-out; Ro Q-out.
Cv, Ro = sp.symbols("Cv Ro")
NETWORK_K = [
    ("R", "in", "P", Rsrc),
    ("R", "P", "Q", Rb1),
    ("R", "Q", "R", Rb2),
    ("C", "P", "Q", Cp),
    ("C", "Q", "R", Cq),
    ("R", "R", "gnd", Rg),
    ("R", "in", "V", Rt1),
    ("R", "V", "gnd", Rt2),
    ("C", "V", "out", Cv),
    ("R", "Q", "out", Ro),
]

# Network T with series resistors (Rsl in series with Cl, Rsh in series
# with Ch); plain network T is the same with Rsl = Rsh = 0. Pot legs
# Rp1 = m Rp (A-out), Rp2 = (1-m) Rp (out-B).
Rlow, Rhigh, Rp1, Rp2, Rsl, Rsh, Cl, Ch = sp.symbols("Rlow Rhigh Rp1 Rp2 Rsl Rsh Cl Ch")
NETWORK_T = [
    ("R", "in", "S", Rsrc),
    ("R", "S", "A", Rlow),
    ("R", "A", "A2", Rsl),
    ("C", "A2", "gnd", Cl),
    ("C", "S", "B2", Ch),
    ("R", "B2", "B", Rsh),
    ("R", "B", "gnd", Rhigh),
    ("R", "A", "out", Rp1),
    ("R", "out", "B", Rp2),
]


CAPACITORS = {C1, C2, C3, Cp, Cq, Ct, Cu, Cv, Cl, Ch}


def grouped(c):
    """The coefficient as a sum over capacitor products, each times a
    factored polynomial in the resistances."""
    groups = {}
    for term in sp.Add.make_args(sp.expand(c)):
        caps = sp.Mul(*[f for f in sp.Mul.make_args(term) if f in CAPACITORS])
        groups[caps] = groups.get(caps, 0) + term / caps
    parts = []
    for caps in sorted(groups, key=str):
        rest = sp.factor(groups[caps])
        text = sp.ccode(rest)
        if isinstance(rest, sp.Add):
            text = f"({text})"
        parts.append(text if caps == 1 else f"{sp.ccode(caps)}*{text}")
    text = " +\n           ".join(parts) if parts else "0.0"
    return "1.0" if text == "1" else ("0.0" if text == "0" else text)


def emit(name, elements):
    num, den = transfer(elements)
    print(f"// ---- network {name}: degree {len(den) - 1}")
    for label, coefs in (("b", num), ("a", den)):
        for j, c in enumerate(coefs):
            print(f"    {label}[{j}] = {grouped(c)};")
    print()
    return num, den


def check_network_a():
    t, m, l, R1, R2, R3, R4a = sp.symbols("t m l R1 R2 R3 R4a")
    elements = [
        ("C", "in", "T", C1),
        ("R", "T", "out", (1 - t) * R1),
        ("R", "out", "U", t * R1),
        ("R", "in", "S", R4a),
        ("C", "S", "U", C2),
        ("C", "S", "W", C3),
        ("R", "U", "V", l * R2),
        ("R", "V", "W", (1 - m) * R3),
        ("R", "W", "gnd", m * R3),
    ]
    num, den = transfer(elements)
    R4 = R4a
    closed_b = [
        0,
        t * C1 * R1 + m * C3 * R3 + l * (C1 * R2 + C2 * R2) + (C1 * R3 + C2 * R3),
        t * (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4) - m**2 * (C1 * C3 * R3**2 + C2 * C3 * R3**2)
        + m * (C1 * C3 * R1 * R3 + C1 * C3 * R3**2 + C2 * C3 * R3**2)
        + l * (C1 * C2 * R1 * R2 + C1 * C2 * R2 * R4 + C1 * C3 * R2 * R4)
        + l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3)
        + (C1 * C2 * R1 * R3 + C1 * C2 * R3 * R4 + C1 * C3 * R3 * R4),
        l * m * (C1 * C2 * C3 * R1 * R2 * R3 + C1 * C2 * C3 * R2 * R3 * R4)
        - m**2 * (C1 * C2 * C3 * R1 * R3**2 + C1 * C2 * C3 * R3**2 * R4)
        + m * (C1 * C2 * C3 * R1 * R3**2 + C1 * C2 * C3 * R3**2 * R4)
        + t * C1 * C2 * C3 * R1 * R3 * R4 - t * m * C1 * C2 * C3 * R1 * R3 * R4
        + t * l * C1 * C2 * C3 * R1 * R2 * R4,
    ]
    closed_a = [
        1,
        (C1 * R1 + C1 * R3 + C2 * R3 + C2 * R4 + C3 * R4) + m * C3 * R3 + l * (C1 * R2 + C2 * R2),
        m * (C1 * C3 * R1 * R3 - C2 * C3 * R3 * R4 + C1 * C3 * R3**2 + C2 * C3 * R3**2)
        + l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3) - m**2 * (C1 * C3 * R3**2 + C2 * C3 * R3**2)
        + l * (C1 * C2 * R2 * R4 + C1 * C2 * R1 * R2 + C1 * C3 * R2 * R4 + C2 * C3 * R2 * R4)
        + (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4 + C1 * C2 * R3 * R4 + C1 * C2 * R1 * R3
           + C1 * C3 * R3 * R4 + C2 * C3 * R3 * R4),
        l * m * (C1 * C2 * C3 * R1 * R2 * R3 + C1 * C2 * C3 * R2 * R3 * R4)
        - m**2 * (C1 * C2 * C3 * R1 * R3**2 + C1 * C2 * C3 * R3**2 * R4)
        + m * (C1 * C2 * C3 * R3**2 * R4 + C1 * C2 * C3 * R1 * R3**2 - C1 * C2 * C3 * R1 * R3 * R4)
        + l * C1 * C2 * C3 * R1 * R2 * R4 + C1 * C2 * C3 * R1 * R3 * R4,
    ]
    # H from the circuit and from the closed form must be the same function.
    diff = sp.expand(
        sum(num[j] * s**j for j in range(len(num))) * sum(closed_a[j] * s**j for j in range(4))
        - sum(den[j] * s**j for j in range(len(den))) * sum(closed_b[j] * s**j for j in range(4))
    )
    print("network A closed form matches the circuit:", diff == 0)
    return diff == 0


def check_gain_networks():
    x, Ca, Cb = sp.symbols("x Ca Cb")
    two = [
        ("C", "in", "X", Ca),
        ("R", "X", "top", sp.Integer(100000)),
        ("R", "top", "out", (1 - x) * 10**6),
        ("R", "out", "gnd", x * 10**6),
        ("C", "top", "out", Cb),
    ]
    num, den = transfer(two)
    closed_n = [0, 10**6 * Ca * x, 10**12 * Ca * Cb * x * (1 - x)]
    closed_d = [1, sp.Rational(11, 10) * 10**6 * Ca + 10**6 * (1 - x) * Cb, Ca * Cb * (1 - x) * (10**11 + 10**12 * x)]
    diff = sp.expand(
        sum(num[j] * s**j for j in range(3)) * sum(closed_d[j] * s**j for j in range(3))
        - sum(den[j] * s**j for j in range(3)) * sum(closed_n[j] * s**j for j in range(3))
    )
    print("two-capacitor gain network matches its circuit:", diff == 0)
    one = [
        ("C", "in", "top", Ca),
        ("R", "top", "out", (1 - x) * 10**6),
        ("R", "out", "bot", x * 10**6),
        ("R", "bot", "gnd", sp.Integer(1800)),
    ]
    num, den = transfer(one)
    closed_n = [0, (10**6 * x + 1800) * Ca]
    closed_d = [1, 1001800 * Ca]
    diff1 = sp.expand(
        sum(num[j] * s**j for j in range(2)) * sum(closed_d[j] * s**j for j in range(2))
        - sum(den[j] * s**j for j in range(2)) * sum(closed_n[j] * s**j for j in range(2))
    )
    print("one-capacitor gain network matches its circuit:", diff1 == 0)
    return diff == 0 and diff1 == 0


def main():
    if "--check" in sys.argv:
        ok = check_network_a() and check_gain_networks()
        sys.exit(0 if ok else 1)
    emit("B", NETWORK_B)
    emit("J", NETWORK_J)
    emit("K", NETWORK_K)
    emit("T (with series resistors Rsl, Rsh)", NETWORK_T)


if __name__ == "__main__":
    main()
