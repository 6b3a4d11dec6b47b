#!/usr/bin/env python3
"""Plays the catalogue's economy through for three kinds of player and prints how many rounds
each answers before every pack is unlocked.

- coins-only: never watches an advertisement; collects the plain reward and buys packs with
  coins, cheapest first, as the pack list shows them;
- doubling:   buys packs with coins too, but doubles every reward with an advertisement;
- ads-first:  opens every pack that offers it with an advertisement and doubles every reward;
  buys the rest with coins.

Every player plays each pack it unlocks once, in the order unlocked; when none is left to play and
nothing is affordable it replays the pack that pays most per round. With --check the script also
enforces the catalogue's economy rules and the targets and exits 1 when one is missed.
"""
import argparse
import json
import os
import sys

START_BALANCE = 25  # a new player's coins (the settings' default)
COINS_ONLY_TARGET = 1.5  # at most this many times the catalogue's rounds
DOUBLING_TARGET = 1.0
ADS_FIRST_TARGET = 1.0


def load(packs_dir):
    with open(os.path.join(packs_dir, "catalogue.json"), encoding="utf-8") as f:
        names = json.load(f)["packs"]
    packs = []
    for name in names:
        with open(os.path.join(packs_dir, name), encoding="utf-8") as f:
            p = json.load(f)
        req, rew = p.get("requirements", {}), p.get("reward", {})
        packs.append({
            "id": p["id"],
            "rounds": len(p.get("rounds", [])),
            "free": bool(p.get("unlockedByDefault", False)),
            "price": int(req.get("coins", 50)),
            "ads": bool(req.get("ads", True)),
            "reward": int(rew.get("coins", 25)),
            "reward_ads": int(rew.get("coinsAds", 50)),
        })
    return packs


def simulate(packs, double_rewards, unlock_by_ads):
    """Returns (rounds answered until everything is unlocked, replayed rounds among them)."""
    balance = START_BALANCE
    unlocked = [p for p in packs if p["free"]]
    to_play = list(unlocked)
    locked = [p for p in packs if not p["free"]]
    rounds = replayed = 0

    def reward(p):
        return p["reward_ads"] if double_rewards else p["reward"]

    def unlock_what_we_can():
        nonlocal balance
        while locked:
            if unlock_by_ads:
                by_ad = [p for p in locked if p["ads"]]
                if by_ad:
                    p = by_ad[0]
                    locked.remove(p)
                    to_play.append(p)
                    unlocked.append(p)
                    continue
            priced = sorted((p for p in locked if p["price"] > 0), key=lambda p: p["price"])
            if not priced or priced[0]["price"] > balance:
                return
            p = priced[0]
            balance -= p["price"]
            locked.remove(p)
            to_play.append(p)
            unlocked.append(p)

    unlock_what_we_can()
    while locked:
        if to_play:
            p = to_play.pop(0)
        else:
            if not any(p["price"] > 0 for p in locked):
                raise RuntimeError("a locked pack can never be opened with coins")
            p = max(unlocked, key=lambda q: reward(q) / max(q["rounds"], 1))
            replayed += p["rounds"]
        rounds += p["rounds"]
        balance += reward(p)
        unlock_what_we_can()
    return rounds, replayed


def rule_problems(packs):
    problems = []
    locked = [p for p in packs if not p["free"]]
    for p in packs:
        if p["free"] and (p["price"] != 0 or p["ads"]):
            problems.append(f"{p['id']}: a pack unlocked by default asks for nothing (coins 0, ads false)")
        if not p["free"] and p["price"] <= 0:
            problems.append(f"{p['id']}: a locked pack needs a coin price (an advertisement alone may not be the only way)")
        if p["reward_ads"] <= p["reward"]:
            problems.append(f"{p['id']}: the reward with an advertisement must be larger than the plain one")
    for a, b in zip(locked, locked[1:]):
        if b["price"] < a["price"]:
            problems.append(f"{b['id']}: costs {b['price']}, less than {a['id']} ({a['price']}) before it; prices rise with the catalogue")
    for a in packs:
        for b in packs:
            if a["rounds"] > b["rounds"] and (a["reward"] < b["reward"] or a["reward_ads"] < b["reward_ads"]):
                problems.append(f"{a['id']}: {a['rounds']} rounds pay less than {b['id']}'s {b['rounds']}")
    if not any(p["free"] for p in packs):
        problems.append("no pack is unlocked by default")
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("packs", nargs="?", default=os.path.join(here, "..", "..", "assets", "packs"),
                        help="the packs folder (default: the game's assets/packs)")
    parser.add_argument("--check", action="store_true", help="exit 1 when a rule or a target is missed")
    args = parser.parse_args()

    packs = load(args.packs)
    total = sum(p["rounds"] for p in packs)
    print(f"{len(packs)} packs, {total} rounds; start balance {START_BALANCE} coins")
    failures = rule_problems(packs)
    players = [
        ("coins-only", False, False, COINS_ONLY_TARGET),
        ("doubling", True, False, DOUBLING_TARGET),
        ("ads-first", True, True, ADS_FIRST_TARGET),
    ]
    for name, double, ads, target in players:
        try:
            rounds, replayed = simulate(packs, double, ads)
        except RuntimeError as e:
            failures.append(f"{name}: {e}")
            continue
        limit = int(target * total)
        verdict = "ok" if rounds <= limit else "MISSED"
        print(f"{name:>10}: {rounds} rounds to unlock everything ({rounds / total:.2f}x the catalogue, "
              f"{replayed} of them replays); target at most {limit} ({target}x): {verdict}")
        if rounds > limit:
            failures.append(f"{name}: {rounds} rounds, more than {limit}")
    for f in failures:
        print("error:", f)
    return 1 if args.check and failures else 0


if __name__ == "__main__":
    sys.exit(main())
