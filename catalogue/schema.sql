-- The formula catalogue. Coefficients are TEXT so that they are shown back
-- exactly as published ("0.711" stays "0.711"); prior orders a city's formulas.
CREATE TABLE storm (
    id INTEGER PRIMARY KEY,
    province TEXT NOT NULL,
    city TEXT NOT NULL,
    type INTEGER,
    a1 TEXT,
    c TEXT,
    a1c TEXT,
    b TEXT,
    n TEXT,
    area TEXT,
    source TEXT,
    title TEXT,
    condition TEXT,
    prior INTEGER,
    hide TEXT,
    -- Provenance for reviewers; the program does not read these.
    reference TEXT, -- where the text was read: document address, table
    evidence TEXT   -- verbatim (official document) or secondary (cited by others)
);

CREATE TABLE autocity (
    province TEXT NOT NULL,
    city TEXT NOT NULL,
    calc_type INTEGER NOT NULL,
    autocityid INTEGER NOT NULL
);

CREATE TABLE substorm (
    autocityid INTEGER NOT NULL,
    repeatyear INTEGER NOT NULL,
    stormtime INTEGER NOT NULL,
    type INTEGER NOT NULL,
    storm REAL NOT NULL,
    PRIMARY KEY (autocityid, repeatyear, stormtime)
);

CREATE TABLE options (
    value TEXT
);
