// Real solver logs with the values their own lines state, read by hand from
// each log: what the formats must read and what runs.csv must hold.
#pragma once

#include <string>
#include <vector>

struct RealLog {
    const char* root;  // R: tests/fixtures/report, S: tests/fixtures/solver-logs, C: the sample campaign
    const char* path;
    // solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations, the printed limit, the reason
    // (the status as the log alone tells, without -t)
    const char* cells;
};

// Memory: MB as printed; kissat's bytes and cryptominisat's kB over 2^20 and 2^10.
inline const std::vector<RealLog> realLogs = {
    {"R", "minisat/result_php7.txt", "minisat,UNSAT,0.039592,,13,10495,13010,121703,,"},
    {"R", "minisat/result_sat50.txt", "minisat,SAT,0.002357,,13,45,67,708,,"},
    {"R", "minisat/result_bad-header.txt", "minisat,ERROR,,,,,,,,parse error"},
    {"R", "minisat/result_php12.txt", ",UNKNOWN,,,,,,,,empty log"},                    // killed: empty
    {"R", "minisat-verb/result_sat50.txt", "minisat,SAT,0,,12,45,67,708,,"},  // "CPU time : 0 s"
    {"R", "minisat-verb/result_php12.txt", "minisat,UNKNOWN,,,,,,,,ended without an answer"},        // cut in mid-line
    {"R", "cadical/result_php7.txt", "cadical sc2021,UNSAT,0.06,0.06,3.99,6383,7803,88254,,"},
    {"R", "cadical/result_php12.txt", "cadical sc2021,UNKNOWN,2,2,8.15,159456,183727,3322546,,stopped by signal 15 at 2 s"},
    {"R", "cadical/result_bad-header.txt", "cadical sc2021,ERROR,,,,,,,,parse error"},
    {"R", "cadical-v/result_unsat60.txt", "cadical sc2021,UNSAT,0,0,3.77,46,47,688,,"},
    {"R", "picosat/result_sat50.txt", ",SAT,,,,,,,,"},  // no banner: not recognised
    {"R", "picosat/result_bad-header.txt", ",ERROR,,,,,,,,parse error"},
    {"R", "picosat-v/result_php7.txt", "picosat 965,UNSAT,0,,0.4,3073,3649,48966,,"},
    {"R", "picosat-v/result_php12.txt", "picosat 965,UNKNOWN,,,,,,,,ended without an answer"},
    {"R", "cryptominisat/result_php7.txt", "cryptominisat 5.11.4,UNSAT,0.03,,6.128906,3106,3745,34000,,"},
    {"R", "cryptominisat/result_bad-header.txt", "cryptominisat 5.11.4,ERROR,,,,,,,,parse error"},
    {"R", "cryptominisat/result_php12.txt", "cryptominisat 5.11.4,UNKNOWN,,,,,,,,ended without an answer"},
    {"R", "runlim-minisat/result_php12.txt", "minisat,TIMEOUT,2.09,2.21,4.6,,,,2,runlim: out of time"},
    {"R", "runlim-cadical/result_php12.txt", "cadical sc2021,TIMEOUT,2.09,2.38,7.7,178557,205361,3638460,2,runlim: out of time"},
    // runlim took no sample ("space: 0.0 MB"): the solver's own memory.
    {"R", "runlim-cadical/result_sat50.txt", "cadical sc2021,SAT,0,0.21,3.68,16,23,275,2,"},
    {"S", "glucose/result_rnd60-7.txt", "glucose 4.2.1,SAT,0.001262,,,68,85,1208,,"},
    {"S", "glucose/result_unit-unsat.txt", "glucose 4.2.1,UNSAT,0.000637,,,0,0,1,,"},
    {"S", "glucose/result_bad-header.txt", "glucose 4.2.1,ERROR,,,,,,,,parse error"},
    {"S", "glucose/result_rnd500-9.txt", ",UNKNOWN,,,,,,,,empty log"},            // killed: empty
    {"S", "glucose/result_php12.txt", "glucose 4.2.1,UNKNOWN,,,,,,,,ended without an answer"},  // killed: 4096 bytes
    {"S", "glucose-verb/result_php12.txt", "glucose 4.2.1,UNKNOWN,2.98125,,,122068,165016,1427345,,the solver answered INDETERMINATE at 2.98125 s"},
    {"S", "kissat/result_rnd60-7.txt", "kissat 4.0.4,SAT,0.01,,2.488281,0,0,428,,"},
    {"S", "kissat/result_php12.txt", "kissat 4.0.4,UNKNOWN,3,,9.804688,169691,263779,4518176,,stopped by signal 15 at 3 s"},
    {"S", "kissat/result_bad-header.txt", "kissat 4.0.4,ERROR,,,,,,,,parse error"},
    {"S", "kissat-v/result_php12.txt", "kissat 4.0.4,TIMEOUT,3,,10.015625,175545,271366,4631299,3,solver limit 3 s"},
    // runlim took no sample ("time: 0.00 seconds", "samples: 0"): the solver's own time and memory.
    {"S", "runlim-kissat/result_rnd240-8.txt", "kissat 4.0.4,SAT,0.07,0.14,3.015625,2745,3529,116394,3,"},
    {"S", "runlim-kissat/result_rnd500-9.txt", "kissat 4.0.4,TIMEOUT,3.08,3.27,6.7,113305,189541,8135208,3,runlim: out of time"},
    {"C", "result_krelvo_queens8.txt", "krelvo,SAT,0.052,,,1260,1733,48210,,"},
    {"C", "result_zendrel_php5.txt", "zendrel 2.1,UNSAT,0.31,,,3711,4020,90112,,"},
    {"C", "result_minisat_php6.txt", "minisat,UNSAT,0.002946,,12,1206,1491,12507,,"},
    {"C", "result_bmc_hash_k40.txt", ",TIMEOUT,,,,,,,,solver: out of time"},
};

inline std::string realLogPath(const RealLog& log) {
    const std::string root = log.root[0] == 'R'   ? REPORT_FIXTURES_DIR
                             : log.root[0] == 'S' ? SOLVER_LOGS_DIR
                                                  : SAMPLE_CAMPAIGN_DIR;
    return root + "/" + log.path;
}
