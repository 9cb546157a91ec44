# Summarises interleaved rounds of korvo_bench and floor (see bench/README.md): for the floor and
# for each benchmark case (in the benchmark's order) the figures of every round in ns per stereo
# frame, their minimum, and the ratio of the case's minimum to the floor's. Plain POSIX awk.
/^BM_RenderBlock/ {
  match($0, /frames:[0-9]+\/model:[0-9]\/full:[01]/)
  k = substr($0, RSTART, RLENGTH)
  match($0, /per_frame=[0-9.]+/)
  v = substr($0, RSTART + 10, RLENGTH - 10) + 0
  if (!(k in m)) { order[++n] = k; m[k] = v }
  all[k] = all[k] sprintf(" %.1f", v)
  if (v < m[k]) m[k] = v
}
/^stage-major/ {
  match($0, /min=[0-9.]+/)
  v = substr($0, RSTART + 4, RLENGTH - 4) + 0
  fall = fall sprintf(" %.1f", v)
  if (f == "" || v < f) f = v
}
END {
  printf "%-25s%s  min %.1f\n", "floor stage-major", fall, f
  for (i = 1; i <= n; i++)
    printf "%-25s%s  min %.1f  ratio %.2f\n", order[i], all[order[i]], m[order[i]], m[order[i]] / f
}
