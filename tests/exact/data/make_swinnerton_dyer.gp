\\ Makes swinnerton_dyer.txt: the Swinnerton-Dyer polynomials S1 .. S6 with PARI/GP.
\\ Run from this folder: gp -q make_swinnerton_dyer.gp
S(n) = my(P = primes(n), f = x); for (i = 1, n, f = polresultant(subst(f, x, x - y), y^2 - P[i], y)); f;
pr(v) = print1(#v); for (i = 1, #v, print1(" ", v[i]));
write1("swinnerton_dyer.txt", "");
{
  for (n = 1, 6,
    my(v = Vecrev(S(n)), line = Str("S ", n, " ", #v));
    for (i = 1, #v, line = Str(line, " ", v[i]));
    write("swinnerton_dyer.txt", line));
}
quit
