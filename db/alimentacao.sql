-- The station's record of the stock feed, kept in the back office beside the stock it changes.
-- Loaded into every back office after comum.sql; the station creates it when it is missing.

-- One row per terminal fed, written in the transaction that holds that terminal's stock updates,
-- so the row and the stock commit together or not at all. NREG_MAXIMO is the highest count row
-- fed (count rows are numbered by a generator that clearing the count does not reset); LINHAS,
-- SOMA_MAIS, SOMA_MENOS and RESUMO describe every count row up to it, so a later feed can tell
-- whether those rows are still the ones fed.
CREATE TABLE TRAVUNO_ALIMENTACAO (
  ID               CHAR(36) NOT NULL,
  TERMINAL_CHAVE   VARCHAR(20),
  TERMINAL_NOME    VARCHAR(100),
  TERMINAL_CAMINHO VARCHAR(255) NOT NULL,
  BANCO_CRIADO     VARCHAR(40),
  ALIMENTADO_EM    TIMESTAMP NOT NULL,
  ESTACAO          VARCHAR(100),
  TIPO             VARCHAR(4) NOT NULL,
  COLUNA           VARCHAR(10) NOT NULL,
  NREG_MAXIMO      INTEGER NOT NULL,
  LINHAS           INTEGER NOT NULL,
  SOMA_MAIS        NUMERIC(18,4) NOT NULL,
  SOMA_MENOS       NUMERIC(18,4) NOT NULL,
  RESUMO           BIGINT NOT NULL,
  CONSTRAINT PK_TRAVUNO_ALIMENTACAO PRIMARY KEY (ID)
);

CREATE INDEX IDX_TRAVUNO_ALIM_TERMINAL ON TRAVUNO_ALIMENTACAO (TERMINAL_CAMINHO, COLUNA);

-- One feed at a time: a running feed holds row 1 updated in a transaction of its own until it
-- ends (a station that dies lets it go with its connection); row 2 names the station that took
-- it last, committed, so a refused station can say who is feeding.
CREATE TABLE TRAVUNO_ALIMENTACAO_TRAVA (
  ID      INTEGER NOT NULL,
  ESTACAO VARCHAR(100),
  INICIO  TIMESTAMP,
  CONSTRAINT PK_TRAVUNO_ALIMENTACAO_TRAVA PRIMARY KEY (ID)
);

INSERT INTO TRAVUNO_ALIMENTACAO_TRAVA (ID) VALUES (1);
INSERT INTO TRAVUNO_ALIMENTACAO_TRAVA (ID) VALUES (2);
