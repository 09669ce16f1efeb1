"""The units of the output columns ("kg/m2/s") as UDUNITS strings ("kg m-2 s-1")."""

import re

_NAMES = {"-": "1", "%": "percent", "degrees": "degree", "rad": "radian"}


def _power(token, sign):
    match = re.fullmatch(r"([A-Za-z]+)(\d*)", token)
    if match is None:
        raise ValueError(f"unit part {token!r}")
    symbol, exponent = match.group(1), int(match.group(2) or 1)
    exponent *= sign
    return symbol if exponent == 1 else f"{symbol}{exponent}"


def udunits(unit):
    """The UDUNITS form of a column unit."""
    if unit in _NAMES:
        return _NAMES[unit]
    numerator, *denominators = unit.split("/")
    parts = [_power(t, 1) for t in numerator.split()]
    for d in denominators:
        parts += [_power(t, -1) for t in d.split()]
    return " ".join(parts)
