// What the page suites take from the machine, set the same on every machine: the time zone and
// the language, which the workers, the data server, Chromium and the program the tests start
// inherit. A test that needs another zone or language sets it on what it starts.
export const machineSettings = { TZ: "UTC", LC_ALL: "C.UTF-8", LANG: "C.UTF-8", LANGUAGE: "" };

Object.assign(process.env, machineSettings);
