-- Tables every back office has, whatever its kind: the company and the general-purpose TEMP.
-- Loaded before the kind's own script. Meant for a database created with DEFAULT CHARACTER SET
-- WIN1252.

CREATE TABLE EMPRESA (
  CODIGO   INTEGER NOT NULL,
  NOME     VARCHAR(60),
  FANTASIA VARCHAR(60),
  CNPJ     VARCHAR(18),
  CIDADE   VARCHAR(40),
  UF       CHAR(2),
  CONSTRAINT PK_EMPRESA PRIMARY KEY (CODIGO)
);

-- General-purpose table. On a DRAV back office the rows whose ORIGEM is 'travuno' are the
-- station's terminal registry; whatever the kind, start-up keeps TEMP_NREG_GEN in step with the
-- highest NREG.
CREATE TABLE TEMP (
  NREG       INTEGER NOT NULL,
  CAMPO1     VARCHAR(200),
  CAMPO2     VARCHAR(200),
  CAMPO3     VARCHAR(200),
  CAMPO4     VARCHAR(200),
  CAMPO5     VARCHAR(200),
  CAMPO6     VARCHAR(200),
  CAMPO7     VARCHAR(200),
  CAMPO8     VARCHAR(200),
  CAMPO9     VARCHAR(200),
  CAMPO10    VARCHAR(200),
  CAMPO11    VARCHAR(200),
  CAMPO12    VARCHAR(200),
  CAMPO13    VARCHAR(200),
  CAMPO14    VARCHAR(200),
  CAMPO15    VARCHAR(200),
  CAMPO16    VARCHAR(200),
  CAMPO17    VARCHAR(200),
  CAMPO18    VARCHAR(200),
  CAMPO19    VARCHAR(200),
  CAMPO20    VARCHAR(200),
  CAMPO21    VARCHAR(200),
  CAMPO22    VARCHAR(200),
  CAMPO23    VARCHAR(200),
  CAMPO24    VARCHAR(200),
  CODIGO     INTEGER,
  DATA       TIMESTAMP,
  ORIGEM     VARCHAR(20),
  TIPO_BUSCA VARCHAR(20),
  CONSTRAINT PK_TEMP PRIMARY KEY (NREG)
);

CREATE GENERATOR TEMP_NREG_GEN;
