#!/usr/bin/env python3
"""Hashes DIMACS CNF files the way formulas are named, written apart from the
program so that the two can be compared: the MD5 of the clauses' literals in
decimal, blank-separated, each clause closed by " 0". Prints one hash a file."""
import hashlib
import sys


def cnf_hash(path):
    tokens = []
    with open(path, "rb") as f:
        for line in f.read().decode("ascii").splitlines():
            words = line.split()
            if not words or words[0].startswith("c") or words[0] == "p":
                continue
            tokens.extend(str(int(word)) for word in words)
    if tokens and tokens[-1] != "0":
        tokens.append("0")
    return hashlib.md5(" ".join(tokens).encode()).hexdigest()


for name in sys.argv[1:]:
    print(cnf_hash(name))
