-- wrk script for dualmind-stats: POST update_round, each vote for one of 1000 rounds, and a count
-- of acknowledged votes per thread printed at the end (compare it with the stored totals).
--   wrk -t4 -c64 -d10s -s scripts/stats-wrk-vote.lua http://127.0.0.1:PORT
local threads = {}

function setup(thread)
  thread:set("id", #threads)
  table.insert(threads, thread)
end

function init(args)
  acked = 0
  refused = 0
  math.randomseed(1000 + id)
end

function request()
  local round = math.random(0, 999)
  local body = string.format("L_ID=L-wrk-%d&R_ID=R-%d&was_Answered_A=%d", math.floor(round / 100), round, math.random(0, 1))
  return wrk.format("POST", "/service/dualmind/update_round.php",
    { ["Content-Type"] = "application/x-www-form-urlencoded" }, body)
end

function response(status, headers, body)
  if status == 204 then acked = acked + 1 else refused = refused + 1 end
end

function done(summary, latency, requests)
  local a, r = 0, 0
  for _, t in ipairs(threads) do
    a = a + t:get("acked")
    r = r + t:get("refused")
  end
  io.write(string.format("acknowledged=%d refused=%d p50=%.2fms p99=%.2fms\n", a, r,
    latency:percentile(50) / 1000, latency:percentile(99) / 1000))
end
