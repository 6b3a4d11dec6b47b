#!/usr/bin/env python3
"""Profiles one run of scripts/stats-scale-bench.sh while its load runs (PROFILE=1 there).

  stats-scale-profile.py --pg SOCKET_DIR --delay S --seconds S NAME=PID[,PID...] ...

After --delay seconds (the load's warm-up) it measures for --seconds: the CPU each named group
of processes used (each PID with all of its descendants, in per cent of one core), PostgreSQL's
commits and WAL flushes per second (pg_stat_database, pg_stat_wal), and what PostgreSQL's
backends were doing, sampled every 10 ms from pg_stat_activity (wait event, or "CPU" when a
backend is active and waits for nothing).
"""

import argparse
import os
import subprocess
import time

TICK = os.sysconf("SC_CLK_TCK")


def children():
    out = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        out.setdefault(int(fields[1]), []).append(int(entry))
    return out


def tree(roots):
    kids = children()
    found, todo = set(), list(roots)
    while todo:
        pid = todo.pop()
        if pid in found:
            continue
        found.add(pid)
        todo.extend(kids.get(pid, []))
    return found


def ticks(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total


def psql(socket, sql):
    return subprocess.run(["psql", "-X", "-q", "-tA", "-F", "|", "-h", socket, "-U", "dualmind", "-d", "postgres",
                           "-c", sql], check=True, capture_output=True, text=True).stdout.strip()


COUNTERS = ("SELECT (SELECT sum(xact_commit) FROM pg_stat_database), wal_records, wal_write, wal_sync, "
            "wal_sync_time, wal_bytes FROM pg_stat_wal")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pg", required=True)
    parser.add_argument("--delay", type=float, default=2)
    parser.add_argument("--seconds", type=float, default=6)
    parser.add_argument("groups", nargs="*")
    args = parser.parse_args()
    time.sleep(args.delay)
    groups = []
    for spec in args.groups:
        name, pids = spec.split("=", 1)
        groups.append((name, tree(int(p) for p in pids.split(",") if p)))
    before = [ticks(pids) for _, pids in groups]
    counters = [float(v) for v in psql(args.pg, COUNTERS).split("|")]
    started = time.monotonic()
    samples = max(1, int(args.seconds / 0.0125))
    waits = psql(args.pg, f"""
CREATE TEMP TABLE w (kind text, state text, what text);
DO $$ BEGIN FOR i IN 1..{samples} LOOP
  PERFORM pg_stat_clear_snapshot();
  INSERT INTO w SELECT backend_type, coalesce(state, '-'), coalesce(wait_event_type || ':' || wait_event, 'CPU')
    FROM pg_stat_activity WHERE pid <> pg_backend_pid()
    AND state IS DISTINCT FROM 'idle' AND wait_event_type IS DISTINCT FROM 'Activity';
  PERFORM pg_sleep(0.01);
END LOOP; END $$;
SELECT count(*), kind, state, what FROM w GROUP BY 2, 3, 4 ORDER BY 1 DESC LIMIT 14;
""")
    took = time.monotonic() - started
    after = [ticks(pids) for _, pids in groups]
    counters2 = [float(v) for v in psql(args.pg, COUNTERS).split("|")]
    delta = [b - a for a, b in zip(counters, counters2)]
    cpu = ", ".join(f"{name} {100.0 * (a - b) / TICK / took:.0f}% ({len(pids)} processes)"
                    for (name, pids), b, a in zip(groups, before, after))
    print(f"   profile over {took:.1f} s: CPU {cpu}")
    commits, records, writes, syncs, sync_ms, wal_bytes = delta
    print(f"   PostgreSQL: {commits / took:.0f} commits/s, {syncs / took:.0f} WAL flushes/s "
          f"({sync_ms / max(syncs, 1):.2f} ms each, {commits / max(syncs, 1):.1f} commits per flush), "
          f"{writes / took:.0f} WAL writes/s, {wal_bytes / took / 1e6:.1f} MB WAL/s, {records / took:.0f} records/s")
    lines = [line for line in waits.splitlines() if line.strip()]
    total = sum(int(line.split("|", 1)[0]) for line in lines) or 1
    print(f"   backends sampled every 10 ms ({samples} samples; share of the samples of busy backends):")
    for line in lines:
        count, kind, state, what = line.split("|", 3)
        print(f"     {100.0 * int(count) / total:5.1f}%  {what:28} {kind} / {state}")


if __name__ == "__main__":
    main()
